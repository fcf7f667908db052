/*
 * Builds the launcher page from the source compiled into the program and writes it to the site
 * folder in one atomic step. When that fails, write_launcher_html hands back the page text
 * instead, built with the same line ends, so a returned value means the file was not written.
 */
#include "launcher/launcher_html.h"

#include <exception>
#include <stdexcept>
#include <string_view>

#include "embedded/launcher_html.h"
#include "storage/safe_file.h"
#include "storage/site_layout.h"
#include "storage/utf8_path.h"
#include "text/json_text.h"

namespace rr {

std::string launcher_html_document(const std::string& line_end) {
    // The page ends at its closing tag, whatever line end an editor left after it in the source.
    std::string_view source = embedded::launcher_html;
    while (!source.empty() && source.back() == '\n') source.remove_suffix(1);
    std::string document;
    // With "\r\n" as line end, "a\nb" becomes "a\r\nb"; other characters pass unchanged.
    for (const char c : source) {
        if (c == '\n') {
            document += line_end;
        } else {
            document += c;
        }
    }
    return document;
}

std::filesystem::path create_launcher_html(const std::filesystem::path& site_dir) {
    // Comes before the write, which needs the folder; one that already exists is no error.
    std::filesystem::create_directories(site_dir);
    const std::filesystem::path file = site_dir / kLauncherPage;
    if (const Status written = write_whole_file_atomically(file, launcher_html_document(kLineEnd));
        !written.ok()) {
        throw std::runtime_error("cannot write " + utf8_from_path(file) + ": " + written.message());
    }
    return file;
}

std::optional<std::string> write_launcher_html(const std::filesystem::path& site_dir) {
    try {
        create_launcher_html(site_dir);
        return std::nullopt;
    } catch (const std::exception&) {
        return launcher_html_document(kLineEnd);
    }
}

}  // namespace rr
