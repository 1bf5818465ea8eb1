#pragma once
// Files that must outlive the page. In the browser the file system lives in memory; the page mounts the
// preferences folder on the browser's own storage (IndexedDB) and fills it before the program starts,
// and a written file reaches that storage only when it is flushed. On the desktop the file system is the
// storage, and flushing does nothing.
namespace zt::browser {

/// Starts copying the changed files of the persistent folders to the browser's storage. Returns at once.
void flushStorage();

}  // namespace zt::browser
