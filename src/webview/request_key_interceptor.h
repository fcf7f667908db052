#pragma once

#include <QUrl>
#include <QWebEngineProfile>
#include <string>

namespace rr {

// Has every request the profile's pages make to `origin` (the page server) carry the server's
// key in its header (page_server/request_key.h): navigations, modules, fetches, fonts alike.
// Requests to anywhere else never carry it.
void add_request_key(QWebEngineProfile* profile, const QUrl& origin, const std::string& key);

}  // namespace rr
