#include "SrcStore.h"
