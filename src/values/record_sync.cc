#include "values/record_sync.h"

#include "core/console_out.h"

namespace zqt {

bool sync_record_files(Interpreter& st) {
  Files& files = st.platform.files;
  bool all = true;
  for (RecordFile& file : st.records) {
    // A file the run only read has nothing to put on the disk.
    if (!file.is_open() || !(file.unsynced || file.created)) continue;
    bool synced = files.sync(file.handle);
    if (synced) file.unsynced = false;
    if (synced && file.created) {
      // A new file is only there after a power loss once its name is.
      synced = files.sync_directory_of(file.file_name.c_str());
      if (synced) file.created = false;
    }
    if (!synced) {
      st.platform.console.notice(
          format("%s: the records may not be on the disk: %s", file.file_name.c_str(), files.last_error())
              .c_str());
      all = false;
    }
  }
  return all;
}

}  // namespace zqt
