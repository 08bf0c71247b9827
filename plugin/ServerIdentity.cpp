#include "plugin/ServerIdentity.h"

#include "suite/framework/Ugnnorma.h"

namespace cnmdizem {

// The DCOM class and program identifiers; the form's connection carries the same two.
const char16_t serverGuid[] = u"{435B65BB-FA10-4327-A0B4-0B4E7254B973}";
const char16_t serverName[] = u"QNmDiZem.QNmDiZemDmr";
// The .NET form of the same server class and its assembly's public key token.
const char16_t serverGuidNet[] = u"{846D258D-701C-4E4F-8C3A-D20A3FE483B2}";
const char16_t serverNameNet[] = u"QNmDiZemBD.QNmDiZem";
const char16_t publicKeyToken[] = u"a07c9e21f4b38d65";

void writeServerIdentity()
{
    gStServerGUID = QString::fromUtf16(serverGuid);
    gStServerName = QString::fromUtf16(serverName);
    gStServerGUIDNet = QString::fromUtf16(serverGuidNet);
    gStServerNameNet = QString::fromUtf16(serverNameNet);
    gStPublicKeyToken = QString::fromUtf16(publicKeyToken);
}

} // namespace cnmdizem
