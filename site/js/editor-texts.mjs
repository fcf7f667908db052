// The translation editor's own texts beyond the eight its host answers ("ui"), in each of the
// six languages it speaks: language key -> { member: text }.
import { readSiteData } from './site-data.mjs';

const sets = await readSiteData('editor-texts.json');

export default Object.freeze(Object.fromEntries(sets.map(({ language, page }) => [language, page])));
