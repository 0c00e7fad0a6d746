// tolvane-completions: writes the shell completions of the suite from the
// programs' own option tables, so that a new option is offered as soon as it
// has its row.  Run by the build, never installed.
//
//   tolvane-completions OUTDIR TOOL[=ALIAS,ALIAS...]...
//
// writes OUTDIR/optwords.txt ("tool word" per line, read by the manual
// check), OUTDIR/bash/TOOL (one bash completion per program, covering its
// invocation names) and OUTDIR/tolvane-completion.ps1 (PowerShell argument
// completers for every name, with and without ".exe").
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ambrel/options.h"
#include "brotli/cmdline.h"
#include "ferrow/cmdline.h"
#include "lua/options.h"
#include "pemric/options.h"
#include "quelder/options.h"
#include "zstd/programs/cmdline.h"

namespace {

using Words = std::vector<std::string>;

// The option words of one program, in table order, as a user types them.
Words zstd_words() {
  Words w;
  for (size_t i = 0; i < CLI_longOptionCount(); i++) w.push_back(CLI_longOptionName(i));
  return w;
}

Words brotli_words() {
  Words w;
  for (const brotli_tool::OptionRow &row : brotli_tool::kOptions) {
    if (row.letter) w.push_back(std::string("-") + row.letter);
    w.push_back(std::string("--") + row.name);
  }
  return w;
}

Words quelder_words() {
  Words w;
  for (size_t i = 0; const char *word = lintOptionWord(i); i++) w.push_back(word);
  return w;
}

Words ambrel_words() {
  Words w;
  for (size_t i = 0; const char *word = ambrel::optionWord(i); i++) w.push_back(word);
  return w;
}

Words ferrow_words() {
  Words w;
  for (const char *c = option_letters(); *c; c++) w.push_back(std::string("-") + *c);
  return w;
}

Words pemric_words() {
  Words w;
  for (int i = 0; i < pemric_option_count; i++) w.push_back(pemric_options[i].name);
  return w;
}

Words lua_words() {
  Words w;
  for (int i = 0; i < lua_option_count; i++) w.push_back(lua_options[i].name);
  return w;
}

struct ToolRow {
  const char *name;
  Words (*words)();
};

constexpr ToolRow kTools[] = {
    {"zstd",    zstd_words},
    {"brotli",  brotli_words},
    {"quelder", quelder_words},
    {"ambrel",  ambrel_words},
    {"ferrow",  ferrow_words},
    {"pemric",  pemric_words},
    {"lua",     lua_words},
};

struct Program {
  std::string tool;
  Words names;  // the tool's own name first, then its aliases
  Words words;
};

// Owns an output file; close() reports whether every write reached it.
class OutFile {
 public:
  explicit OutFile(const std::string &path) : path_(path), f_(fopen(path.c_str(), "w")) {
    if (!f_) perror(path.c_str());
  }
  OutFile(const OutFile &) = delete;
  OutFile &operator=(const OutFile &) = delete;
  ~OutFile() {
    if (f_) fclose(f_);
  }
  FILE *get() const { return f_; }
  bool close() {
    if (!f_) return false;
    bool ok = !ferror(f_);
    ok = fclose(f_) == 0 && ok;
    f_ = nullptr;
    if (!ok) fprintf(stderr, "tolvane-completions: cannot write %s\n", path_.c_str());
    return ok;
  }

 private:
  std::string path_;
  FILE *f_;
};

// Parses "tool=alias,alias"; returns false for an unknown tool.
bool read_program(const char *arg, Program *p) {
  const char *eq = strchr(arg, '=');
  p->tool = eq ? std::string(arg, eq) : std::string(arg);
  p->names.push_back(p->tool);
  for (const char *c = eq ? eq + 1 : ""; *c;) {
    const char *end = strchr(c, ',');
    if (!end) end = c + strlen(c);
    if (end > c) p->names.emplace_back(c, end);
    c = *end ? end + 1 : end;
  }
  for (const ToolRow &row : kTools)
    if (p->tool == row.name) {
      p->words = row.words();
      return true;
    }
  fprintf(stderr, "tolvane-completions: unknown program %s\n", p->tool.c_str());
  return false;
}

std::string joined(const Words &words, const char *before, const char *after, const char *between) {
  std::string out;
  for (size_t i = 0; i < words.size(); i++) {
    if (i) out += between;
    out += before + words[i] + after;
  }
  return out;
}

bool write_words(const std::string &dir, const std::vector<Program> &programs) {
  OutFile out(dir + "/optwords.txt");
  if (!out.get()) return false;
  for (const Program &p : programs)
    for (const std::string &w : p.words) fprintf(out.get(), "%s %s\n", p.tool.c_str(), w.c_str());
  return out.close();
}

// Option words are offered after a dash; anything else completes file names
// (complete -o default).  A word ending in "=" takes its value joined.
bool write_bash(const std::string &dir, const Program &p) {
  OutFile out(dir + "/bash/" + p.tool);
  if (!out.get()) return false;
  fprintf(out.get(),
          "# bash completion for %s, generated from its option table\n"
          "_tolvane_%s()\n"
          "{\n"
          "    local cur=${COMP_WORDS[COMP_CWORD]}\n"
          "    COMPREPLY=()\n"
          "    case $cur in\n"
          "    -*)\n"
          "        COMPREPLY=($(compgen -W '%s' -- \"$cur\"))\n"
          "        if [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]]; then\n"
          "            compopt -o nospace 2>/dev/null\n"
          "        fi\n"
          "        ;;\n"
          "    esac\n"
          "    return 0\n"
          "}\n"
          "complete -o default -o bashdefault -F _tolvane_%s %s\n",
          joined(p.names, "", "", ", ").c_str(), p.tool.c_str(), joined(p.words, "", "", " ").c_str(),
          p.tool.c_str(), joined(p.names, "", "", " ").c_str());
  return out.close();
}

// A completer that returns nothing lets PowerShell complete paths.
bool write_powershell(const std::string &dir, const std::vector<Program> &programs) {
  OutFile out(dir + "/tolvane-completion.ps1");
  if (!out.get()) return false;
  fputs("# PowerShell argument completers for the Tolvane programs, generated from\n"
        "# their option tables.  Load it from your profile:\n"
        "#   . C:\\Tolvane\\share\\powershell\\tolvane-completion.ps1\n"
        "$tolvaneCompletions = @(\n",
        out.get());
  for (const Program &p : programs) {
    Words exe;
    for (const std::string &n : p.names) {
      exe.push_back(n);
      exe.push_back(n + ".exe");
    }
    fprintf(out.get(), "    @{ Names = @(%s);\n       Words = @(%s) }\n",
            joined(exe, "'", "'", ", ").c_str(), joined(p.words, "'", "'", ", ").c_str());
  }
  fputs(")\n"
        "foreach ($program in $tolvaneCompletions) {\n"
        "    $words = $program.Words\n"
        "    Register-ArgumentCompleter -Native -CommandName $program.Names -ScriptBlock {\n"
        "        param($wordToComplete, $commandAst, $cursorPosition)\n"
        "        if (-not $wordToComplete.StartsWith('-')) { return }\n"
        "        foreach ($word in $words) {\n"
        "            if ($word.StartsWith($wordToComplete, [System.StringComparison]::Ordinal)) {\n"
        "                [System.Management.Automation.CompletionResult]::new($word, $word, 'ParameterName', $word)\n"
        "            }\n"
        "        }\n"
        "    }.GetNewClosure()\n"
        "}\n",
        out.get());
  return out.close();
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: tolvane-completions OUTDIR TOOL[=ALIAS,ALIAS...]...\n");
    return 1;
  }
  std::string dir = argv[1];
  std::vector<Program> programs(static_cast<size_t>(argc - 2));
  for (int i = 2; i < argc; i++)
    if (!read_program(argv[i], &programs[static_cast<size_t>(i - 2)])) return 1;
  bool ok = write_words(dir, programs) && write_powershell(dir, programs);
  for (const Program &p : programs) ok = ok && write_bash(dir, p);
  return ok ? 0 : 1;
}
