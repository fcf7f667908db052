#pragma once

#include <QFileInfo>
#include <QString>
#include <optional>

class QWebEnginePage;

namespace rr {

// Reserves a file for a page's export in the user's Documents folder by creating it new, under
// `name`, or "base (2).ext", "base (3).ext", ... beside a file of that name: whatever is written
// there never replaces an existing file. Answers the file made, or none when none can be.
std::optional<QFileInfo> reserve_in_documents(const QString& name);

// Tells `page` where a file it asked for went: the event kDownloadSavedEvent (page_contract.h) on
// `window`, with
// `detail` {saved: true or false, path: the file's full path in the system's form, empty when
// nothing could be made}.
void tell_page_saved(QWebEnginePage* page, bool saved, const QString& path);

}  // namespace rr
