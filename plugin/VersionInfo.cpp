// The library's version block where there is no Windows resource: the same entries as
// VersionInfo.rc, as "Name=Value" texts each ended by a zero, in the section ".qpx_version".
// Tools read it from the file (readelf -p .qpx_version); it is no exported symbol.
#if !defined(_WIN32)

namespace {

[[gnu::section(".qpx_version"), gnu::used]] const char versionBlock[] =
    "FileVersion=20.0.1.1\0"
    "ProductVersion=20.0.0.0\0"
    "ProductName=Quelvo\0"
    "FileDescription=Distribución Interfaz Contable Quelvo - Zemar\0"
    "Comments=CNmDiZem\0"
    "CompanyName=Quelvo Software\0"
    "LegalCopyright=Copyright © Quelvo Software\0"
    "LegalTrademarks=Quelvo® es una marca de Quelvo Software\0"
    "InternalName=CNmDiZem\0"
    "OriginalFilename=CNmDiZem.qpx";

} // namespace

#endif
