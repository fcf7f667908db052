#pragma once

#include <filesystem>
#include <string>

namespace rr {

// The launcher page (site/launcher.html, compiled into the program), with `line_end` ending each
// line and nothing after the closing tag.
std::string launcher_html_document(const std::string& line_end);

// Writes the launcher page to `site_dir`/launcher.html (UTF-8, platform line ends), creating
// `site_dir` when missing and replacing any file there; answers its path. Throws on failure.
std::filesystem::path create_launcher_html(const std::filesystem::path& site_dir);

}  // namespace rr
