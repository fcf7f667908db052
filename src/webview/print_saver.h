#pragma once

namespace rr {

class OriginBoundPage;

// Saves what a page that may save files (the console) prints with window.print() as a PDF of A4
// portrait pages into the user's Documents folder, named after the page's title at the request
// ("<title>.pdf", numbered beside a taken name as the CSV exports are; "print.pdf" when the
// title is no plain file name), and tells the page where it went as a CSV export does
// (documents_file.h). Any other page's print requests are left unanswered: nothing
// is printed.
void save_printouts_to_documents(OriginBoundPage& page);

}  // namespace rr
