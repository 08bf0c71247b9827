// Calls into the installed libraries: a conversion of the core, and a layout the report engine
// refuses with the core's error.
#include "platform/core/Convert.h"
#include "platform/core/Error.h"
#include "platform/report/Layout.h"

#include <cstdio>

int main()
{
    std::printf("%s\n", qPrintable(core::plainDigits(core::textToInteger(QStringLiteral("1234")) + 1)));
    try {
        report::Layout::fromJson("{", QStringLiteral("consumer"));
    } catch (const core::Error &) {
        std::printf("refused\n");
        return 0;
    }
    std::printf("accepted a broken layout\n");
    return 1;
}
