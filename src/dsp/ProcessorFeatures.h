#pragma once

namespace q51
{

// True when this machine's processor has AVX2, asked once as the library loads. The passes built for
// it give the very bits of their baseline builds, so a caller that runs before the answer is in
// (another library's start-up) takes the baseline and sounds the same. Any thread.
bool hasAvx2();

} // namespace q51
