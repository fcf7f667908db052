#pragma once

namespace rr {

// Makes the process per-monitor DPI aware on Windows (system aware where that call is missing);
// does nothing elsewhere. Failures are ignored.
void fix_windows_dpi_awareness();

}  // namespace rr
