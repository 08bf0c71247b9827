#pragma once
// The host's version and release date, handed to the plug-in as "<version>;<date>".
namespace host {
inline constexpr char kHostVersion[] = "20.0.0.0";
inline constexpr char kHostDate[] = "2026-12-22";
} // namespace host
