/* FreeType's own options, less those that pull in modules the browser build
   leaves out (compressed and SVG fonts). Nothing here changes how a TrueType
   glyph is hinted or rasterised. */
#include <freetype/config/ftoption.h>

#undef FT_CONFIG_OPTION_USE_ZLIB
#undef FT_CONFIG_OPTION_USE_LZW
#undef FT_CONFIG_OPTION_SVG
