#pragma once
// The data module's texts that a user reads: the refusals of the field checks and of the save,
// and the warning of a share below 100 %, as the screen has always worded them (UTF-8), in one
// place so that a translation can replace them.
// Threading: constants.

namespace store::texts {

// The tree's checks, per kind: the consecutive alone, the code with its consecutive, the pair
// before a save.
inline constexpr char kSucursalConsecutivo[] = "Consecutivo de Sucursal No Existe En la Base de Datos!!!";
inline constexpr char kSucursalCodigo[] = "Código de Sucursal No Existe En la Base de Datos!!!";
inline constexpr char kSucursalPar[] = "Consecutivo o Código de Sucursal No Existe En la Base de Datos!!!";
inline constexpr char kProyectoConsecutivo[] = "Consecutivo de Proyecto No Existe En la Base de Datos!!!";
inline constexpr char kProyectoCodigo[] = "Código del proyecto No Existe En la Base de Datos!!!";
inline constexpr char kProyectoPar[] = "Consecutivo o Código del proyecto No Existe En la Base de Datos!!!";
inline constexpr char kAreaConsecutivo[] = "Consecutivo de Área No Existe En la Base de Datos!!!";
inline constexpr char kAreaCodigo[] = "Código de Área No Existe En la Base de Datos!!!";
inline constexpr char kAreaPar[] = "Consecutivo o Código de Área No Existe En la Base de Datos!!!";

// The save's checks of the row.
inline constexpr char kProporcionNula[] = "El valor de Proporción NO puede ser Nulo !!!";
inline constexpr char kProporcionNoEsNumero[] = "El valor de Proporción debe ser un número mayor o igual a cero !!!";
inline constexpr char kContratoNoExiste[] = "Empleado y Nro. Contrato No Existe en Base de Datos";
inline constexpr char kTerceroNoExiste[] = "Tercero No Existe en Base de Datos";
inline constexpr char kProporcionSobrepasa[] = "El Porcentaje de Proporción Sobrepasa el 100% para este Tercero";
inline constexpr char kProporcionMenor[] = "Cuidado. El Porcentaje de Proporción es Menor al 100% para este Tercero";

// The module used before the screen it serves exists.
inline constexpr char kSinPantalla[] = "DtmNmDiZem: no existe la pantalla de la distribución FrmNmDiZem";

} // namespace store::texts
