# Data files embedded into the spreadsheet library, each under the name the
# library looks it up by.
#
# The default theme parts of new workbooks, one per Excel version. They stand
# for the entries of the default-theme archive and are embedded one by one
# until the library reads zip archives.
#
# The empty workbooks a new workbook starts from, one per Excel version
# (EmptyFiles.zip, written by resources/empty_files/make_empty_files.py with
# the library's own .xls writer; CTest empty_files_regenerate checks it).
#
# The built-in table and pivot styles: the preset table style file published
# with the SpreadsheetML styles, kept as plain XML.
#
# The preset shape geometries, one zlib stream of XML (made by
# resources/preset_shapes/make_preset_shapes.py; see resources/README.md).
markvane_embed_resources(dedodiv NAMESPACE dedodiv FUNCTION RegisterEmbeddedResources
  RESOURCES
    "PresetTableStyles_xml" resources/presetTableStyles.xml
    "PresetShapes_xml" resources/preset_shapes/PresetShapes.xml.z
    "EmptyFiles_zip" resources/empty_files/EmptyFiles.zip
    "EmptyThemes_zip/theme2010.xml" resources/themes/theme2010.xml
    "EmptyThemes_zip/theme2013.xml" resources/themes/theme2013.xml
    "EmptyThemes_zip/theme2016.xml" resources/themes/theme2016.xml
    "EmptyThemes_zip/theme2019.xml" resources/themes/theme2019.xml
    "EmptyThemes_zip/theme2023.xml" resources/themes/theme2023.xml)
