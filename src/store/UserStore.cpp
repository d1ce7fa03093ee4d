#include "UserStore.h"

