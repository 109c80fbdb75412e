// Variants of the exact repair solver on the model of fault/repair_ilp.h (same columns, rows,
// GLPK settings and path decoding), differing in where the graph comes from, how many repair
// paths a functional TSV needs, what is minimised and where the result goes:
//
//   solve_ILP_Fault_New()   file "data/G_1/G_<graphnum>.txt"; Flow paths per functional TSV to
//                           spares of its choice (the flow model); minimises Degree + spares used
//   solve_ILP_Fault(la, g, flowvek)  group graph (constructGraph); flowvek paths, flow model
//   solve_ILP_TCAD()        file "data/G_1"; one path to each spare of the first subset of Flow
//                           spares (in Comb's order) for which GLPK finds a solution
//   solve_ILP(la, g)        group graph (constructGraphNew); one path to every spare
//   solve_ILP2(la, g)       group graph (constructGraph2, spares GroupInsertStsvByIlp); one path
//                           to every spare; only shift edges count toward the Degree
//
// Records are appended; "%s-fp/..." names take the circuit name (infile) twice. Flow files get
// "\n\n\n" and one line "FtsvId:%d, SplitStsvId:%d, EdgeId:%d\n" per edge of every decoded path.
// A result is trusted only when GLPK reports an integer solution (optimal, or feasible at the
// time limit, then flagged on standard output); otherwise one line gives GLPK's status, the
// record says "Degree:-1, " (and "UseStsvNum:-1, "), the flow file gets its three line ends
// only, and the solver returns -1. A graph that cannot be read or built, a Flow (flowvek)
// outside 1..S, or a model above kMaxRepairIlpCoefficients: one line, no record, -1.
//
// First hops (solve_ILP_Fault, solve_ILP, solve_ILP2): the first edge of every decoded path of
// group member i is recorded on its functional TSV f_TSV[la][vParts[g][i]] at num_count (label
// 0 and connect = the functional TSV's number for a shift to a group member, label 1 and
// connect = the spare's number for a shift to a spare), while num_count < Ngs (the size of its
// arrays); further hops are not recorded and one line counts them.
#ifndef FP_FAULT_VARIANTS_REPAIR_ILP_VARIANTS_H
#define FP_FAULT_VARIANTS_REPAIR_ILP_VARIANTS_H

// Appends "Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, FlowNum:%d, Degree:%d, UseStsvNum:%d, "
// to "data/ILP_data.txt" and the paths to "data/ILP_Flow.txt"; ILPUseStsv[GroupId] = the
// spares used (the table enlarged first). Returns the Degree.
int solve_ILP_Fault_New();

// The same record in "%s-fp/%s_ILP_data.txt" (la, groupid, P, Q, flowvek, Degree, spares used),
// paths in "%s-fp/%s_ILP_Flow.txt"; ILPUseStsv[groupid] = the spares used. Returns the Degree.
int solve_ILP_Fault(int la, int groupid, int flowvek);

// For the first subset that works: the record (UseStsvNum = Flow) in "data/TCAD_data.txt" and
// its paths in "data/TCAD_Flow.txt"; returns its Degree. No subset works: no record, returns 0.
int solve_ILP_TCAD();

// "Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, EdgeNum:%d, Degree:%d, " (la, groupid, P, Q,
// OriEdgeNum, Degree) in "%s-fp/%s_ILP_data.txt", paths in "%s-fp/%s_ILP_Flow.txt". Returns the
// Degree.
int solve_ILP(int la, int groupid);

// "Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, Degree:%d\n" in "%s-fp/%s_data.txt"; no flow
// file. GLPK runs with proximity search and the exact solver's time limit. Returns the Degree.
int solve_ILP2(int la, int groupid);

#endif
