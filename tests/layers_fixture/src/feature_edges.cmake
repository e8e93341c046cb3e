# A tree whose accessories use textops without an edge.
set(FEATURE_USES_textops files)
set(TOOL_FOLDERS "")
