#pragma once
// The maintenance form's texts other than its layout's captions (which stand with the layout,
// as a form's resource holds them): its titles, the refusals of its exit checks as the screen
// has always worded them, and its errors, in one place so that a translation can replace them.
// Threading: constants.

namespace screen::texts {

inline constexpr char16_t kTitulo[] =
    u"GESTION ADMON. REC. HUMANOS - Nómina - Distribución Interfaz Contable Quelvo - Zemar";
inline constexpr char16_t kTituloNotas[] = u"Distribución Interfaz Contable Quelvo - Zemar";
inline constexpr char16_t kTituloNotasQuelvo[] = u"Distribución Interfaz Contable Quelvo\u2500Zemar";
// The form's name, under which its notes are filed.
inline constexpr char16_t kForma[] = u"FrmNmDiZem";

// The exit checks of the tree's editors, per kind: the consecutive, the code. The area code's
// check words its refusal its own way ("del Área"); the field's validation says "de Área".
inline constexpr char16_t kSucursalConsecutivo[] = u"Consecutivo de Sucursal No Existe En la Base de Datos!!!";
inline constexpr char16_t kSucursalCodigo[] = u"Código de Sucursal No Existe En la Base de Datos!!!";
inline constexpr char16_t kProyectoConsecutivo[] = u"Consecutivo de Proyecto No Existe En la Base de Datos!!!";
inline constexpr char16_t kProyectoCodigo[] = u"Código del proyecto No Existe En la Base de Datos!!!";
inline constexpr char16_t kAreaConsecutivo[] = u"Consecutivo de Área No Existe En la Base de Datos!!!";
inline constexpr char16_t kAreaCodigo[] = u"Código del Área No Existe En la Base de Datos!!!";

// The form put together or answered wrongly; %1 is the server's method.
inline constexpr char16_t kSinModuloDeDatos[] = u"FrmNmDiZem necesita el módulo de datos DtmNmDiZem, creado antes que ella";
inline constexpr char16_t kSinModuloGenerico[] =
    u"FrmNmDiZem necesita el módulo de datos genérico DtmGnLibre, creado antes que ella";
inline constexpr char16_t kReporteSinEmpresa[] = u"FrmNmDiZem: el reporte aún no tiene los datos de la empresa";
inline constexpr char16_t kRespuestaNoEsArreglo[] = u"%1: la respuesta no es un arreglo";
inline constexpr char16_t kRespuestaSinTexto[] = u"%1: el elemento 0 de la respuesta no es un texto";
inline constexpr char16_t kRevisionSinEmpresa[] = u"El reporte de la revisión no tiene los datos de la empresa";
inline constexpr char16_t kLineaDelArbol[] = u"FrmNmDiZem: una línea del árbol se nombra por su editor del consecutivo";

} // namespace screen::texts
