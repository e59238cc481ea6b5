// The modes of hp-probe besides plain compute requests. Each takes the
// arguments after its flag and returns the process status.
#pragma once

namespace probe {

int ask(int argc, char** argv);      // --ask ["question"]
int search(int argc, char** argv);   // --search "query" [limit]
int figures(int argc, char** argv);  // --figures ['<request>']
int sym(int argc, char** argv);      // --sym ["math text" [variable]]

}  // namespace probe
