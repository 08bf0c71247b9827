#pragma once
// SQLite's file locks held by an open file description of their own (Linux OFD locks) in
// place of POSIX record locks. A POSIX lock belongs to the process: closing any descriptor of
// the file, opened by any code of the process (a file dialog listing the folder, a thumbnail,
// a backup copy), drops every lock the process holds on it, SQLite's too, and another program
// may then reset the WAL index or check the log back into the file under the server's feet.
//
// The unix VFS's fcntl and close are replaced (the replaceable system calls SQLite documents).
// Lock requests on a file go to one description per file and process, opened by this unit
// and kept while any of SQLite's descriptors of the file is open: the connections of the
// process share it as they share their POSIX locks (SQLite counts their locks per file and
// asks the system only for the process's changes), a stray close releases nothing, and
// other processes, whether they take POSIX locks or these, see the locks as before.
// Threading: any thread. Installed once per process when the server library loads.

namespace server {

// Makes sure the replacement is in place before a connection opens; raises
// core::ServerError when SQLite's unix VFS does not take it.
void useDescriptionLocksForSqlite();

} // namespace server
