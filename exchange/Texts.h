#pragma once
// The exchange's errors of a screen or a parser put together wrongly, which end an export or an
// import and so reach the user's error display, as patterns (%1, %2: the values named).
// The answers of an import and the faults of a file are worded where they are made
// (ImportReport.cpp, ImportFile.cpp, FileError.cpp).
// Threading: constants.

namespace exchange::texts {

inline constexpr char16_t kSinColumna[] = u"Las filas leídas no tienen la columna %1";
inline constexpr char16_t kSinCampo[] = u"Las filas de la distribución no tienen el campo %1";
inline constexpr char16_t kCampoDerivadoDesconocido[] = u"La exportación no conoce el campo derivado %1";
inline constexpr char16_t kSinServidorParaExportar[] = u"%1 no tiene servidor de aplicación por el que exportar";
inline constexpr char16_t kSinServidorParaImportar[] = u"%1 no tiene servidor de aplicación por el que importar";
inline constexpr char16_t kLectorNoInicia[] = u"El lector de CSV no pudo empezar";
inline constexpr char16_t kLectorFallo[] = u"El lector de CSV falló: %1";

} // namespace exchange::texts
