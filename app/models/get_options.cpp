/*
 * Delegates to the tool's catalogue row; no row or no builder gives null.
 */
#include "models/get_options.h"

#include "models/tool_catalogue.h"

Json getOptions(const OutputFile& file) {
  const ToolInfo* row = ToolCatalogue::find(file.from);
  return row && row->options ? row->options(file) : Json(nullptr);
}
