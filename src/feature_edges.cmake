# The feature folders sit side by side above edit/ and below app/. One may
# use another only along an edge listed here: FEATURE_USES_<folder> names the
# feature folders that folder includes and links. The build links by this
# list and the layers test holds every include to it, so a new use between
# features is a line here first. A folder not listed uses none.
set(FEATURE_USES_textops files print)
set(FEATURE_USES_accessories files)
# Not part of the editor: the batch runner of the start script, a library
# of its own for orvrun.
set(TOOL_FOLDERS runner)
