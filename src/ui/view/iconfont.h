#pragma once
// The icon font ("Material Icons", drawn by Ikon and the fields' icons through its ligatures).

namespace zuvek::ui {

// Registers the icon font's TrueType file as an application font, so that text in the
// family "Material Icons" is drawn from it. The system's font list holds the same family
// as WOFF2 too and may prefer that one, which must be unpacked into memory when first
// drawn (costly at start-up); the TrueType file is mapped as it is. Without the file the
// family is left to the system's choice. Call once, after the application, before the views
// load; any thread may call it (the font database is thread-safe).
void loadIconFont();

} // namespace zuvek::ui
