/*
 * Defines the globals through which session and tests share settings.
 */
#include "session/tb_run_settings.h"

tbRunSettings g_runSettings = {0, false, nullptr, nullptr};
tbStringList* g_pHotList = nullptr;
bool is_W_flagUsed = false;
