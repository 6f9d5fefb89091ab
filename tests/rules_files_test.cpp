// The rules end to end: a population with a minimum, a pool and a tie, loaded from its files,
// placed by the command line under each tie rule, checked, explained and exported.
#include <gtest/gtest.h>

#include "cli_run.h"
#include "folder.h"

namespace {

using testing_fixture::Folder;

// Ιατρική: 2 seats from 1450, one more for quota; Νομική: 1 seat; Φυσική: 2 seats from 1350.
// Γιώργος (quota) finds Ιατρική's general seats taken and gets its pool; Ζωή is below both
// minimums; Δήμητρα and Ελένη tie at Νομική's one seat through their first choice.
void WritePopulation(const Folder& f) {
  // An empty min_score cell is expected back as a minimum of 0, and an empty seats_quota cell as
  // no pool, so only school 1 appears in results-pools.csv.
  f.Write("schools.csv",
          "school,name,seats,min_score,seats_quota\n"
          "1,Ιατρική,2,1450,1\n2,Νομική,1,,\n3,Φυσική,2,1350,\n");
  f.Write("students.csv",
          "student,name,score,category,choice1,choice2\n"
          "1,Άννα,1500,,1,\n2,Βασίλης,1480,,1,\n3,Γιώργος,1470,quota,1,2\n"
          "4,Δήμητρα,1400,,2,3\n5,Ελένη,1400,,2,3\n6,Ζωή,1300,,1,3\n");
}

// Cuts one pane's text out of the command line's combined output: everything after its header
// line, up to the next "==> " or the end.
std::string Pane(const std::string& out, const std::string& name) {
  const std::string head = "==> " + name + " <==\n";
  const auto from = out.find(head);
  // Without this return, npos plus the header's length would wrap round to a small offset, and
  // text near the start of the output would pass for the pane.
  if (from == std::string::npos) return {};
  const auto start = from + head.size();
  // For the last pane find gives npos; the difference is then still a huge count, which substr
  // cuts down to what is left.
  return out.substr(start, out.find("==> ", start) - start);
}

// The files are written once and loaded afresh for each tie rule, so differences between the cases
// come from the rule alone.
TEST(RulesFromFiles, EachTieRule) {
  struct Case {
    const char* ties;
    std::string schools;  // the per-school lines
    std::string free;     // the free seats' lines of the totals
    std::string explain;  // Δήμητρα's
    std::string results;  // results-schools.csv's rows
  };
  // The same under every rule: 1500 and 1480 fill the two general seats, and 1470 takes the
  // reserved one, so no tie arises here.
  const std::string ιατρική =
      "Σχολή 001: Βάση= 1480 Τελευταίος=000002 #[0002/0002] Ελάχιστη= 1450 "
      "quota: Βάση= 1470 #[0001/0001]\n";
  // Students 4 and 5 both bring 1400 to school 2's one seat. Under all, both stay (2 on 1 seat)
  // and school 3's two seats are free; student 4 being second and last also fixes the order of
  // equals, 5 before 4. Under none, both are refused and fit together in school 3, as 1400 reaches
  // 1350, so the one free seat is put down to the tie rule. Under lottery, 5 wins with the higher
  // number and 4 moves on to school 3. No seed is passed, so these numbers rest on the default
  // one.
  const Case cases[] = {
      {"all",
       ιατρική + "Σχολή 002: Βάση= 1400 Τελευταίος=000004 #[0002/0001] Ελάχιστη=    0\n"
                 "Σχολή 003: Βάση=    0 Τελευταίος=000000 #[0000/0002] Ελάχιστη= 1350\n",
       "Κενές Θέσεις:                       2 θέσεις.\n"
       "  λόγω Ελάχιστης Βάσης:             2 θέσεις.\n",
       "  1η: Σχολή 002: εισαγωγή 2ος\n",
       "1,Ιατρική,2,2,1480,1500,2,1,1450\n2,Νομική,1,2,1400,1400,4,2,0\n"
       "3,Φυσική,2,0,0,0,,3,1350\n"},
      {"none",
       ιατρική + "Σχολή 002: Βάση=    0 Τελευταίος=000000 #[0000/0001] Ελάχιστη=    0\n"
                 "Σχολή 003: Βάση= 1400 Τελευταίος=000004 #[0002/0002] Ελάχιστη= 1350\n",
       "Κενές Θέσεις:                       1 θέσεις.\n"
       "  λόγω Ελάχιστης Βάσης:             0 θέσεις.\n"
       "  λόγω Κανόνα Ισοβαθμίας:           1 θέσεις.\n",
       "  1η: Σχολή 002: ισοβαθμούντες απορρίφθηκαν: 2 με Β=1400 (1η επιλογή) για 1 θέσεις\n"
       "  2η: Σχολή 003: εισαγωγή 2ος\n",
       "1,Ιατρική,2,2,1480,1500,2,1,1450\n2,Νομική,1,0,0,0,,3,0\n"
       "3,Φυσική,2,2,1400,1400,4,2,1350\n"},
      {"lottery",
       ιατρική + "Σχολή 002: Βάση= 1400 Τελευταίος=000005 #[0001/0001] Ελάχιστη=    0\n"
                 "Σχολή 003: Βάση= 1400 Τελευταίος=000004 #[0001/0002] Ελάχιστη= 1350\n",
       "Κενές Θέσεις:                       1 θέσεις.\n"
       "  λόγω Ελάχιστης Βάσης:             1 θέσεις.\n",
       "  1η: Σχολή 002: πλήρης, Βάση=1400, έχασε στην κλήρωση: αριθμός 870078620 < "
       "1172187917\n"
       "  2η: Σχολή 003: εισαγωγή 1ος\n",
       "1,Ιατρική,2,2,1480,1500,2,1,1450\n2,Νομική,1,1,1400,1400,5,3,0\n"
       "3,Φυσική,2,1,1400,1400,4,2,1350\n"},
  };
  Folder f;
  WritePopulation(f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ties);
    // Each rule exports to its own folder, so the files read below cannot be left over from an
    // earlier case.
    const std::string out = f.Path(std::string("out-") + c.ties);
    const CliResult r = Cli({std::string("--ties=") + c.ties, "load=" + f.Path(), "sort", "place",
                             "audit", "explain=4", "export=" + out});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string report = Pane(r.out, "report");
    // The dashes right after the last school's line make the match fail if another line follows
    // it.
    EXPECT_NE(report.find(c.schools + "-----------------------------------\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("Δεσμευμένες Θέσεις:                 1 θέσεις.\n"
                          "Εισαχθέντες σε Δεσμευμένες:         1 μαθητές.\n" +
                          c.free),
              std::string::npos)
        << report;
    EXPECT_EQ(Pane(r.out, "audit"), "ΕΛΕΓΧΟΣ:    6 μαθητές, 3 σχολές\nΠΑΡΑΒΑΣΕΙΣ: 0\n");
    EXPECT_EQ(Pane(r.out, "explain"), "ΜΑΘΗΤΗΣ:  000004 (Β=1400)\n" + c.explain);
    // Compared whole, header included, so a change in the columns, their order or the number of
    // rows fails here.
    EXPECT_EQ(f.Read(std::string("out-") + c.ties + "/results-schools.csv"),
              "school,name,seats,admitted,base,top,last_student,rank,min_score\n" + c.results);
    EXPECT_EQ(f.Read(std::string("out-") + c.ties + "/results-pools.csv"),
              "school,pool,seats,admitted,base,top\n1,quota,1,1,1470,1470\n");
    const std::string students = f.Read(std::string("out-") + c.ties + "/results-students.csv");
    // The newlines on both sides make this match a complete row, not part of a longer one.
    EXPECT_NE(students.find("\n3,Γιώργος,1470,1,1,1,quota\n"), std::string::npos) << students;
    // A student without a place has empty fields here, not zeros.
    EXPECT_NE(students.find("\n6,Ζωή,1300,,,,\n"), std::string::npos) << students;
  }
}

// Γιώργος's view and explanation name his category and the pool; Ζωή's, both minimums.
TEST(RulesFromFiles, ViewsAndExplanation) {
  Folder f;
  WritePopulation(f);
  const CliResult r =
      Cli({"load=" + f.Path(), "sort", "place", "student=3", "school=1", "explain=3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Pane(r.out, "student"),
            "ΟΝΟΜΑ:    Γιώργος\nΒΑΘΜΟΣ:   1470\nΚΑΤΗΓΟΡΙΑ: quota\n"
            "ΕΙΣΑΓΩΓΗ: 1ος στη Ιατρική (1η επιλογή, θέσεις quota)\n"
            "  ΕΠΙΛΟΓΗ 1η: Ιατρική Βάση=1480)\n  ΕΠΙΛΟΓΗ 2η: Νομική Βάση=1400)\n"
            "  ΕΠΙΛΟΓΗ 3η: --ΧΧ--\n");
  // The 2 admitted are those in the general seats; the pool has its own count, base and list, so
  // its 1470 does not lower the school's base of 1480.
  EXPECT_EQ(Pane(r.out, "school"),
            "ΟΝΟΜΑ ΣΧΟΛΗΣ:   Ιατρική\nΘΕΣΕΙΣ:         2\nΕΙΣΑΓΟΜΕΝΟΙ:    2\n"
            "ΒΑΣΗ ΕΙΣΑΓΩΓΗΣ: 1480\nΕΛΑΧΙΣΤΗ ΒΑΣΗ:  1450\n     1ος: Άννα (Β=1500,Ε=1η)\n"
            "     2ος: Βασίλης (Β=1480,Ε=1η)\n"
            "ΔΕΣΜΕΥΜΕΝΕΣ:    quota: ΘΕΣΕΙΣ=1 ΕΙΣΑΓΟΜΕΝΟΙ=1 ΒΑΣΗ=1470\n"
            "     1ος: Γιώργος (Β=1470,Ε=1η)\n");
  // Choice 1 takes two lines, general seats and then pool; choice 2 is absent because the
  // explanation ends at the seat he got.
  EXPECT_EQ(Pane(r.out, "explain"),
            "ΜΑΘΗΤΗΣ:  000003 (Β=1470)\n  1η: Σχολή 001: πλήρης, Βάση=1480\n"
            "  1η: Σχολή 001 (quota): εισαγωγή 1ος\n");
  // With --pane the output is the pane's text without a header, so it is compared directly. She
  // has no category, so school 1's pool gets no line.
  EXPECT_EQ(Cli({"load=" + f.Path(), "sort", "place", "explain=6", "--pane", "explain"}).out,
            "ΜΑΘΗΤΗΣ:  000006 (Β=1300)\n"
            "  1η: Σχολή 001: κάτω από την ελάχιστη βάση, Ελάχιστη=1450\n"
            "  2η: Σχολή 003: κάτω από την ελάχιστη βάση, Ελάχιστη=1350\n  (δεν εισήχθη)\n");
}

}  // namespace
