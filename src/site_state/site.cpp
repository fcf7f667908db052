#include "site_state/site.h"

#include "storage/site_layout.h"

namespace rr {

Site::Site(AppPaths paths)
    : paths_(std::move(paths)),
      table_file_(paths_.json_file, listeners_),
      journal_(journal_folder_of(paths_.json_file), listeners_),
      dictionaries_(paths_.languages_dir, listeners_) {}

}  // namespace rr
