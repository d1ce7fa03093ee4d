/*
 * Registers one shared instance of each guard with the navigator, under the name its class
 * declares.
 */
#include "MyMiddleware.h"

#include "LoginMiddleware.h"
#include "LyricBarrageStyleMiddleware.h"
#include "MuiscWarpMiddleware.h"
#include "SearchMiddleware.h"
#include "UserInfoMiddleware.h"

void MyMiddleware::installAll()
{
    MyRoute_c::setMiddleware(UserInfoMiddleware_c::name, std::make_shared<UserInfoMiddleware_c>());
    // This guard holds timers and watcher state between opening and closing, so the same instance
    // must serve both calls.
    MyRoute_c::setMiddleware(MuiscWarpMiddleware_c::name, std::make_shared<MuiscWarpMiddleware_c>());
    MyRoute_c::setMiddleware(SearchMiddleware_c::name, std::make_shared<SearchMiddleware_c>());
    MyRoute_c::setMiddleware(LoginMiddleware_c::name, std::make_shared<LoginMiddleware_c>());
    MyRoute_c::setMiddleware(LyricBarrageStyleMiddleware_c::name, std::make_shared<LyricBarrageStyleMiddleware_c>());
}
