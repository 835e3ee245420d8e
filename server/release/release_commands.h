#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace plivan::server {

// `plivan-server keygen --out FILE`: makes the release publisher's Ed25519 key pair, writes the
// secret key to FILE (mode 0600; an existing file is refused) and prints the public key as the 64
// hex digits of the program's build setting PLIVAN_UPDATE_PUBLIC_KEY. `args` exclude the command
// word. 0 on success; 2 with a Turkish message on `err` when refused.
int runKeygenCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// `plivan-server release --key FILE --package FILE --version X.Y.Z --code N
// --platform windows|linux --out DIR [--url https://HOST[:PORT]] [--note TEXT]...`: copies the
// package into DIR, which the server serves under /indir/, and writes DIR/surum.json with its
// signature DIR/surum.json.sig. --url is the address the programs reach this server at (the
// build's primary endpoint when absent); each --note is one release note. 0 on success; 2 with
// a Turkish message on `err` when refused.
int runReleaseCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace plivan::server
