/* The FreeType modules the browser build needs to draw the game's TrueType
   font: the TrueType driver and the tables under it, the grey-level
   rasteriser, and the auto-hinter for glyphs without hinting instructions. */
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
