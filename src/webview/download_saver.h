#pragma once

class QWebEngineProfile;

namespace rr {

// Saves every download a page of `profile` starts (an exported file) into the user's Documents
// folder under the name the page suggests, made unique there, and then tells the page where it
// went: the event `hostdownload` on `window`, with `detail` {saved: true or false, path: the
// file's full path in the system's form}.
void save_downloads_to_documents(QWebEngineProfile* profile);

}  // namespace rr
