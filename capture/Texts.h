#pragma once
// The capture dialog's messages as the suite has always worded them (its captions stand with
// its layout, as a form's resource holds them), in one place so that a translation can replace
// them. The patterns take the values marked %1, %2.
// Threading: constants.

namespace capture::texts {

inline constexpr char16_t kErrorTitulos[] = u"[Error en TITULOS][Falta definicion de titulos]";
// %1: the line's number, from 1.
inline constexpr char16_t kVariableVacia[] = u"[Error en VARIABLES][Linea (%1) vacia ]";
// %1: the line, upper-cased and trimmed.
inline constexpr char16_t kVariableNoExiste[] = u"[Error en VARIABLES][no existe variable <%1> en Query ]";
inline constexpr char16_t kDestinoVacio[] = u"[Error en DESTINO][Linea (%1) vacia ]";
// %1: the component's name, %2: its LookUpField as set.
inline constexpr char16_t kLookUpFieldNoExiste[] =
    u" Error de parametrización de componente [%1] campo LookUpField [%2] no encontrado en query de consulta ";
// %1: the year in two digits, %2: in four.
inline constexpr char16_t kVersion[] = u"Versión %1.0 %2";
inline constexpr char16_t kSinDialogo[] = u"EjecutarCaptura: no existe el diálogo de captura Captura";

} // namespace capture::texts
