#pragma once

// Registers the bundled Vazirmatn faces and maps the families "vazir", "dana" and "iransans" to
// them. Returns false when no face could be loaded.
bool registerApplicationFonts();
