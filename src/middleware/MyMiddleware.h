#pragma once

// Installs every route guard into the route table's navigator; the app calls it once, after the
// stores are registered.
namespace MyMiddleware {
void installAll();
}
