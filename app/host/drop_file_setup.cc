// The help door's drop file: the specified pair in the configured directory
// when no new option is in use, otherwise the kit's choice (drop_file_choice)
// from --dropfile / VX_DROPFILE, or TAVLIN.CFG line 1 as a directory.
#include "app/host/drop_file_setup.h"

#include <string>

#include "app/host/options.h"
#include "app/library/library.h"
#include "kit/bbs/drop_file_choice.h"
#include "kit/bbs/drop_files.h"
#include "kit/bbs/file_utils.h"

void ReadCallersDropFile() {
  if (!NewStyleCall(CommandOptions)) {
    std::string dorinfo_dir = NormalizeDir(Config.DorinfoPath);
    GetDorinfo("1", dorinfo_dir);
    return;
  }
  DropFileRequest request;
  request.path =
      CommandOptions.DropFile.empty() ? NormalizeDir(Config.DorinfoPath) : CommandOptions.DropFile;
  request.node = CallNode(CommandOptions);
  request.node_given = CommandOptions.Node != 0;
  request.bbsdev = CommandOptions.DropFileIsBbsdev;
  ReadDropFile(request);
}
