#include "site_state/site.h"

namespace rr {

Site::Site(AppPaths paths)
    : paths_(std::move(paths)),
      table_file_(paths_.json_file, listeners_),
      journal_(paths_.json_file.parent_path() / "journal", listeners_),
      dictionaries_(paths_.languages_dir, listeners_) {}

}  // namespace rr
