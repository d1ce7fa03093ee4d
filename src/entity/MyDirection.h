#pragma once

// Which way a track or bar runs, and the direction of a lyric style. The numbers are the codes the
// lyric style records store ("direction": 1 to 4).
enum class MyDirection_e { LeftToRight = 1, RightToLeft = 2, TopToBottom = 3, BottomToTop = 4 };
