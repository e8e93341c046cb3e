#include "textops/search.h"
