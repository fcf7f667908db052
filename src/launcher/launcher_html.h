#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace rr {

// The launcher page (site/launcher.html, compiled into the program), with `line_end` ending each
// line and nothing after the closing tag.
std::string launcher_html_document(const std::string& line_end);

// Writes the launcher page to `site_dir`/launcher.html (UTF-8, platform line ends), creating
// `site_dir` when missing and replacing any file there; answers its path. Throws on failure.
std::filesystem::path create_launcher_html(const std::filesystem::path& site_dir);

// Writes the launcher page as create_launcher_html does, without throwing. Answers nothing when
// it is written, and the page itself when it cannot be (a full disk, a read-only site folder):
// the page is the program's own, so the page server answers it from memory and start-up goes on.
std::optional<std::string> write_launcher_html(const std::filesystem::path& site_dir);

}  // namespace rr
