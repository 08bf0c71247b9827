#pragma once
// The identity of the application-server class that serves this plug-in: five fixed texts.
// Threading: the texts are constants, readable anywhere; writeServerIdentity writes the
// framework's globals and belongs to the host's user-interface thread.
#include <QString>

namespace cnmdizem {

// Zero-terminated UTF-16 copies owned by the library: valid while it is loaded.
extern const char16_t serverGuid[];
extern const char16_t serverName[];
extern const char16_t serverGuidNet[];
extern const char16_t serverNameNet[];
extern const char16_t publicKeyToken[];

// gStServerGUID, gStServerName, gStServerGUIDNet, gStServerNameNet, gStPublicKeyToken.
void writeServerIdentity();

} // namespace cnmdizem
