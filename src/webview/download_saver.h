#pragma once

class QWebEngineProfile;

namespace rr {

// Saves a page's CSV export into the user's Documents folder and refuses every other download of
// a page of `profile`. Only a page that may save CSV files (the console) is heard, and only for a
// blob of its own origin under a name ending in ".csv". The file is saved under that name, or a
// numbered one beside it, never over an existing file, and the page is then told where it went
// (reserve_in_documents and tell_page_saved, documents_file.h).
void save_downloads_to_documents(QWebEngineProfile* profile);

}  // namespace rr
