#include "files/loader.h"
