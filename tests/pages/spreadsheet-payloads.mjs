// Writes the console's CSV export of journal entries that carry formula payloads to standard
// output, for spreadsheet_import_test.py, which opens it in a real spreadsheet.
import { toCsv } from '../../site/js/journal-model.mjs';

const MESSAGES = [
  'ok;=HYPERLINK("http://x");', '=HYPERLINK("http://x","y")', '@SUM(1)', '-2+3', '+1', '\t=1+1',
  '\r=1+1', '＝1+1', '＋1', '－1', '＠SUM(1)', 'a;"=1+1"', 'line\n=1+1', 'x;-1+1;+1+1;@SUM(1);＝1',
  "'=1+1", 'a;\t=1+1', 'ok, "quoted"',
];

const entries = MESSAGES.map((message, index) =>
  ({ seq: index + 1, time: '2024-05-01T10:00:00.000+03:30', screen: null, change: 'message', message }));
entries.push({ seq: 90, time: 't', screen: 1, change: 'round', number: -5, token: '1;@SUM(1)', timestamp: 100 });
entries.push({ seq: 91, time: 't', screen: 0, change: 'delete', timestamp: 100,
  removed: [{ number: 1, token: '1;@SUM(1)', timestamp: 100 }] });
process.stdout.write(toCsv(entries));
