// Short aliases for host names remembered for the whole run (the listing
// code in dir_listing.cpp hands them out).
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orv {

// The aliases handed out so far, per host directory. Without it a file
// created beside LONGNA~1.TXT could take that alias over, and a save would
// go into the wrong file.
class AliasBook {
 public:
  // DOS names for the entries of hostDir, remembering new aliases.
  std::vector<std::string> namesFor(const std::string& hostDir, const std::vector<std::string>& hostNames);
  // The host name in hostDir whose alias is dosName (any case).
  std::optional<std::string> hostNameOf(const std::string& hostDir, const std::string& dosName);

 private:
  std::map<std::string, std::map<std::string, std::string>> byDir_;  // host name -> alias
};

}  // namespace orv
