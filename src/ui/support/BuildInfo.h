#pragma once

// The program's version and build number, fixed when the build was configured: the version from
// the project, the build number from the repository's commit count (or hash; "?" when unknown).
namespace q51::buildinfo
{

const char* version();
const char* number();

} // namespace q51::buildinfo
