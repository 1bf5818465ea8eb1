#include "settings/SettingsManager.h"
