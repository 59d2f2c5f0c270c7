// SPDX-License-Identifier: MIT
#include "RunPlaces.h"

#include <system_error>

#include "settings/PlatformAddress.h"
#include "system/ProgramFile.h"

namespace velkor::engine {

std::filesystem::path ProgramDirectory() { return system::ProgramFileDirectory(); }

// The directory from ResolveRunDirectory is kept even when it reports an error, which goes into
// problem.
RunPlaces ResolveRunPlaces(const std::filesystem::path& programDirectory,
                           const settings::EnvironmentLookup& environment) {
  const settings::ResolvedRunDirectory resolved = settings::ResolveRunDirectory(programDirectory, environment);
  RunPlaces places;
  places.runDirectory = resolved.directory;
  places.problem = resolved.error;
  // An empty VELKOR_PLATFORM_URL counts as unset, so the build's default address is checked
  // instead; a refused address leaves addressError set for the front end.
  const std::optional<std::string> url = environment("VELKOR_PLATFORM_URL");
  const settings::PlatformAddressCheck address =
      settings::CheckPlatformAddress(url && !url->empty() ? *url : std::string(VELKOR_PLATFORM_URL_DEFAULT));
  places.platformBaseUrl = address.address;
  places.addressError = address.error;
  return places;
}

}  // namespace velkor::engine
