#include "WebdavStore.h"

