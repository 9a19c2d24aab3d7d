// The four conversions of EXITINFO.BBS between the BBS's own layout
// (RemoteAccess 0.04, 476 bytes; QuickBBS 2.75, 644 bytes) and the 1.xx
// layout the kit works on, with the saved copy of the BBS's file beside it.
//
// The BBS's file is the caller's live user record, so no step ever leaves it
// missing or half written: every rewrite goes through WriteFileAtomically
// (temporary file in the same directory, fsync, rename over the target), the
// saved copy is written before EXITINFO.BBS is replaced, and the saved copy is
// removed only once EXITINFO.BBS is back in the BBS's layout.
#include "kit/bbs/conversions.h"

#include <vector>

#include "kit/bbs/door_state.h"
#include "kit/bbs/drop_names.h"
#include "kit/bbs/exit_info.h"
#include "kit/bbs/file_utils.h"
#include "kit/bbs/text_utils.h"
#include "kit/terminal/debug_log.h"
#include "kit/terminal/output.h"
#include "platform/dos/errors.h"
#include "platform/dos/exit.h"
#include "platform/dos/files.h"
#include "platform/dos/paths.h"

namespace {

using Record = std::vector<uint8_t>;

// One field carried between two layouts: a block of bytes, or (capacity > 0)
// a text copied as its value.
struct Field {
  size_t foreign_offset;  // in the RemoteAccess 0.04 or QuickBBS record
  size_t ra_offset;       // in the 1.xx record
  size_t size;            // bytes of a block; 0 for a text
  size_t capacity;        // characters of a text; 0 for a block
  bool forward_only;      // copied into the 1.xx record only
};

// RemoteAccess 0.04 shares the 1.xx offsets up to 452 and the byte at 475;
// the texts made at 453 and 459 are not carried.
const Field kRa004Fields[] = {
    {0, 0, 2, 0, false},        // CallSpeed
    {2, 2, 168, 0, false},      // SystemBlock
    {170, 170, 71, 0, false},   // TimeLogBlock
    {241, 241, 158, 0, false},  // the whole user record
    {399, 399, 19, 0, false},   // the whole event record
    {418, 418, 1, 0, false},    // net mail entered
    {419, 419, 1, 0, false},    // echo mail entered
    {420, 420, 0, 5, false},    // login time
    {426, 426, 0, 8, false},    // login date
    {435, 435, 2, 0, false},    // time limit
    {437, 437, 4, 0, false},    // login time in seconds
    {441, 441, 4, 0, false},    // credit of this call
    {445, 445, 2, 0, false},    // user record number
    {447, 447, 2, 0, false},    // read-through counter
    {449, 449, 2, 0, false},    // PageCount
    {451, 451, 2, 0, false},    // download limit
    {475, 475, 1, 0, false},    // wants to chat
};

// QuickBBS 2.75 fields and where they sit in the 1.xx record. The event
// fields flow into the 1.xx record only; on the way back the saved file keeps
// its own.
const Field kQbbsFields[] = {
    {0, 0, 2, 0, false},       // CallSpeed
    {2, 2, 168, 0, false},     // SystemBlock
    {170, 170, 71, 0, false},  // TimeLogBlock
    {241, 241, 0, 35, false},  // CallerName
    {277, 277, 0, 25, false},  // CallerLocation
    {303, 303, 0, 15, false},  // CallerPassword
    {319, 319, 0, 12, false},  // DataPhone
    {332, 332, 0, 12, false},  // VoicePhone
    {345, 345, 0, 5, false},   // LastCallTime
    {351, 351, 0, 8, false},   // LastCallDate
    {360, 360, 1, 0, false},   // AttributeBits
    {361, 361, 4, 0, false},   // FlagBytes
    {365, 365, 26, 0, false},  // UserCounters
    {399, 399, 1, 0, true},    // event status
    {404, 406, 1, 0, true},    // event error level
    {405, 407, 1, 0, true},    // event days
    {406, 408, 1, 0, true},    // event forced
    {418, 418, 1, 0, false},   // net mail entered
    {419, 419, 1, 0, false},   // echo mail entered
    {420, 420, 0, 5, false},   // login time
    {426, 426, 0, 8, false},   // login date
    {435, 435, 2, 0, false},   // time limit
    {437, 437, 4, 0, false},   // login time in seconds
    {441, 441, 4, 0, false},   // credit of this call
    {445, 445, 2, 0, false},   // user record number
    {447, 447, 2, 0, false},   // read-through counter
    {449, 449, 2, 0, false},   // PageCount
    {451, 451, 2, 0, false},   // download limit
    {453, 475, 1, 0, false},   // wants to chat
};

void CopyField(const Field& f, const uint8_t* from, size_t from_offset, uint8_t* to,
               size_t to_offset) {
  if (f.capacity > 0) {
    CopyText(from, from_offset, to, to_offset, f.capacity);
  } else {
    std::copy(from + from_offset, from + from_offset + f.size, to + to_offset);
  }
}

template <size_t N>
void ToRa(const Field (&fields)[N], const Record& foreign, Record* ra) {
  for (const Field& f : fields)
    CopyField(f, foreign.data(), f.foreign_offset, ra->data(), f.ra_offset);
}

template <size_t N>
void FromRa(const Field (&fields)[N], const Record& ra, Record* foreign) {
  for (const Field& f : fields) {
    if (!f.forward_only) CopyField(f, ra.data(), f.ra_offset, foreign->data(), f.foreign_offset);
  }
}

// Reads record 1 of a file of records of the given size, read-only (own_file:
// never through a link in the last component); a missing file or a short
// record raises the run-time error. *owner, when asked for, gets what the
// same descriptor says of the file's owner, group and mode.
Record ReadRecord(const std::string& path, size_t size, dos::FileOwnership* owner = nullptr,
                  bool own_file = false) {
  dos::FileHead head = dos::ReadFileHead(path, size, own_file);
  if (head.bytes.size() < size) DOS_RUN_ERROR(dos::kErrReadPastEof);
  if (owner) *owner = head.owner;
  return head.bytes;
}

// Shows a notice on the local console, and on standard error where the
// console is not seen. At exit (held given) a line that takes nothing more
// ends the door (transmit time-out) right there in a remote ANSI call; the
// BBS's file must be put back all the same, so such an end is held until the
// conversion is done.
bool Notice(const std::string& text, dos::HaltRequest* held, bool also_unseen = false) {
  try {
    if (also_unseen) {
      SysopNotice(text);
    } else {
      LocalPrintLn(0, 15, 0, text);
    }
  } catch (const dos::HaltRequest& h) {
    if (!held) throw;
    *held = h;
    return true;
  }
  return false;
}

std::string Octal(uint32_t mode) {
  std::string r;
  for (int shift = 9; shift >= 0; shift -= 3) r += static_cast<char>('0' + ((mode >> shift) & 7));
  return r;
}

// Replaces EXITINFO.BBS (or another file the BBS reads) with the BBS file's
// owner, group and mode. A door that may not give the file away leaves it its
// own; when the mode then lets nobody else read it, the BBS may not be able
// to read its record, and the sysop is told so, once a run.
bool ReplaceForBbs(const std::string& path, const Record& data, dos::HaltRequest* held) {
  dos::ReplaceOptions options;
  options.keep = &Door.ExitInfoOwner;
  const bool kept = dos::WriteFileAtomically(path, data, options);
  const dos::FileOwnership& o = Door.ExitInfoOwner;
  if (kept || !o.known || (o.mode & 044) != 0 || Door.OwnerWarningShown) return false;
  Door.OwnerWarningShown = true;
  return Notice("\xFE " + path + " could not be given back to user " + IntToText(o.uid) +
                    "; with mode " + Octal(o.mode) + " only the door's user can read it",
                held, true);
}

// Replaces EXITINFO.BBS with the 1.xx record and marks the run as converted.
// When the replacement fails and EXITINFO.BBS is still the BBS's own file (an
// atomic replace leaves the old file or the new one, nothing between), the
// flag that makes the exit handler convert back is cleared, so the BBS's file
// is never "converted back" from a 1.xx read, and the saved copy, a duplicate
// of it now, is removed instead of being left behind in the BBS's directory.
// Only that positive evidence counts: a size that cannot be told keeps the
// flag, and the exit handler then either restores the file or fails at its
// read without touching anything.
void ReplaceWithRa(const std::string& path, const Record& ra, size_t foreign_size,
                   const std::string& saved, bool* converted_flag) {
  *converted_flag = true;
  Door.IsRA1 = false;
  try {
    ReplaceForBbs(path, ra, nullptr);
  } catch (const dos::HaltRequest&) {
    throw;
  } catch (...) {
    if (FileSizeOf(path) == foreign_size) {
      *converted_flag = false;
      Door.IsRA1 = true;
      try {
        dos::DeleteFile(saved);
      } catch (const dos::RunTimeFault&) {
        // The failure being reported is the replacement's; a copy that stays
        // is replaced by the next run.
      }
    }
    throw;
  }
}

// The saved copy is named after the base name the BBS gave its file
// (EXITINFO.BBS keeps EXITINFO.RA0, exitinfo.bbs keeps exitinfo.RA0).
std::string SavedName(const std::string& path, const std::string& extension) {
  std::string dir, name, ext;
  dos::SplitPath(path, &dir, &name, &ext);
  return dir + name + extension;
}

// Writes the saved copy, the door's own file: in the drop-file directory,
// over whatever entry has its name (a link there is replaced, never written
// through), with the BBS file's owner and group, and its mode unless an
// entry of its own had one.
void WriteOwnCopy(const std::string& saved, const Record& bytes) {
  dos::ReplaceOptions options;
  options.exact_name = true;
  options.own_file = true;
  options.keep = &Door.ExitInfoOwner;
  dos::WriteFileAtomically(saved, bytes, options);
}

// Writes the BBS's bytes under the saved name exactly as spelled, then
// removes any other spelling of it a killed run left, so that one saved copy
// exists; the call keeps both names for the way back.
void WriteSavedCopy(const std::string& path, const std::string& saved, const Record& bbs) {
  WriteOwnCopy(saved, bbs);
  RemoveOtherSpellings(saved);
  Door.ExitInfoPath = path;
  Door.SavedExitInfoPath = saved;
}

// The names the exit-time conversions work on: those kept at start, or the
// kit's own names in BbsDirectory when nothing was kept.
std::string ExitInfoName() {
  return Door.ExitInfoPath.empty() ? Door.BbsDirectory + "exitinfo.bbs" : Door.ExitInfoPath;
}
std::string SavedCopyName(const char* kit_name) {
  return Door.SavedExitInfoPath.empty() ? Door.BbsDirectory + kit_name : Door.SavedExitInfoPath;
}

void Ra004ToRa(const std::string& path, const Record& bbs) {
  Record ra(kExitInfoSize, 0);
  ToRa(kRa004Fields, bbs, &ra);
  // The BBS's bytes are safe under the saved name before EXITINFO.BBS is
  // replaced. A saved copy left by an earlier run that was killed is
  // replaced: it belongs to an older call, and the BBS has since written the
  // file that is converted now.
  const std::string saved = SavedName(path, ".RA0");
  WriteSavedCopy(path, saved, bbs);
  ReplaceWithRa(path, ra, kRa004Size, saved, &Door.IsRA004);
}

void QbbsToRa(const std::string& path, const Record& qbbs) {
  Record ra(kExitInfoSize, 0);
  ToRa(kQbbsFields, qbbs, &ra);  // bytes 391-398 and the two event texts stay zero
  // Writing the saved copy over any stale EXITINFO.QCK is the delete-then-
  // rename of a stale file done in one step.
  const std::string saved = SavedName(path, ".qck");
  WriteSavedCopy(path, saved, qbbs);
  ReplaceWithRa(path, ra, kQbbsSize, saved, &Door.IsQBBS);
}

void Ra004Notices() {
  LocalPrintLn(0, 15, 0, "\xFE Converting RA 0.04 EXITINFO.BBS to RA 1.xx format");
  DebugLog("Converting RA 0.04 Exitinfo.bbs to RA 1.xx");
}

void QbbsNotices() {
  LocalPrintLn(0, 15, 0, "\xFE Converting QBBS V2.75 ExitInfo.Bbs to RA V1.00");
  DebugLog("Converting QBBS 2.75 Exitinfo.bbs to RA 1.xx");
}

}  // namespace

void ConvertRa004ToRa(const std::string& path) {
  if (!FileExists(path)) dos::Halt(5);
  Ra004Notices();
  const Record bbs = ReadRecord(path, kRa004Size, &Door.ExitInfoOwner);
  Ra004ToRa(path, bbs);
}

void ConvertRa004BytesToRa(const std::string& path, const std::vector<uint8_t>& bbs) {
  Ra004Notices();
  Ra004ToRa(path, bbs);
}

void ConvertRaToRa004() {
  dos::HaltRequest held{0};
  bool halted =
      Notice("\xFE Converting RA 1.xx EXITINFO.BBS back to RA 0.04 format", &held);
  const std::string name = ExitInfoName();
  const std::string saved = SavedCopyName("exitinfo.ra0");
  // The record is built on the BBS's own bytes, so what the 1.xx layout
  // cannot carry (bytes 453-474, the bytes after the login texts) comes back
  // as the BBS wrote it; without the saved copy (gone, or cut short) the rest
  // is zero.
  Record out(kRa004Size, 0);
  try {
    dos::FileHead kept = dos::ReadFileHead(saved, kRa004Size, true);
    if (kept.bytes.size() == kRa004Size) out = kept.bytes;
  } catch (const dos::RunTimeFault& fault) {
    if (fault.number != dos::kErrFileNotFound) throw;
  }
  const Record ra = ReadRecord(name, kExitInfoSize);
  FromRa(kRa004Fields, ra, &out);
  halted = ReplaceForBbs(name, out, &held) || halted;
  // Only now that EXITINFO.BBS is in the BBS's layout again may the saved
  // copy go; a missing one is the run-time error it always was.
  dos::DeleteFile(saved);
  if (halted) throw held;
}

void ConvertQbbsToRa(const std::string& path) {
  QbbsNotices();
  if (!FileExists(path)) {
    LocalPrintLn(0, 15, 0, " ");
    LocalPrintLn(0, 15, 0, "\x07 \xFE " + path + " Not Found!");
    dos::Halt(5);
  }
  const Record qbbs = ReadRecord(path, kQbbsSize, &Door.ExitInfoOwner);
  QbbsToRa(path, qbbs);
}

void ConvertQbbsBytesToRa(const std::string& path, const std::vector<uint8_t>& qbbs) {
  QbbsNotices();
  QbbsToRa(path, qbbs);
}

void ConvertRaToQbbs() {
  dos::HaltRequest held{0};
  bool halted = Notice(" \xFE Converting RA V1.xx ExitInfo.Bbs back to QBBS V2.75", &held);
  const std::string saved = SavedCopyName("exitinfo.qck");
  const std::string name = ExitInfoName();
  DebugLog("Reading EXITINFO.QCK");
  Record qbbs = ReadRecord(saved, kQbbsSize, nullptr, true);
  DebugLog("Reading Exitinfo.bbs");
  const Record ra = ReadRecord(name, kExitInfoSize);
  DebugLog("Reading into QBBS 2.75 Exitinfo Record");
  FromRa(kQbbsFields, ra, &qbbs);
  DebugLog("Updating QBBS 2.75 Exitinfo.qck");
  WriteOwnCopy(saved, qbbs);
  // Deleting EXITINFO.BBS and renaming the saved file onto it happen as one
  // atomic replace, so the BBS never finds the file missing.
  DebugLog("Deleting Exitinfo.bbs");
  DebugLog("Renaming Exitinfo.qck to Exitinfo.bbs");
  halted = ReplaceForBbs(name, qbbs, &held) || halted;
  dos::DeleteFile(saved);
  DebugLog("Done!");
  if (halted) throw held;
}
