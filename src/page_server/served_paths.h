#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rr {

// The path below the site directory that a request path names, judged by its text alone, when
// it names a kind of file the pages use: the pages (user.html, monitor.html, edittranslate.html,
// launcher.html), the icon chip.ico and the table data file velmoran.json at the top; modules
// and scripts in js/, styles in css/, shared tables in data/, dictionaries in languages/, the
// journal's day files in journal/ and fonts in fonts/ (*.woff2). Nothing for anything else: the
// program's lock, temporary and kept-aside files, other kinds, a path that climbs out, a path
// that is not UTF-8 or holds a character no file name on Windows may hold (controls,
// <>:"|?*\), and a name Windows would take for a device (CON, NUL, COM1, LPT1 and the rest,
// with or without an extension) or cut short (a trailing dot or blank).
std::optional<std::filesystem::path> served_site_path(const std::string& request_path);

}  // namespace rr
