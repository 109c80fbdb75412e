// The run parameters: one record with the defaults of InitParameters, overridden by the
// keyword file "fl.prm" (InputPrm) and partly recomputed by the run driver.
#ifndef FP_CORE_PARAMETERS_H
#define FP_CORE_PARAMETERS_H

// Holds the settings that the run's stages share through one pointer. Several fields change
// meaning on the way: ApplyOptimisationOverrides multiplies wgt_movarea_b and wgt_allarea_b in
// place and copies them to the doubles wgt_movarea and wgt_allarea, so code that reads a weight
// must know whether it runs before or after that step.
typedef struct tagPARAMETERS {
  int giveup;
  int depthmax;
  int movenode_lmt;
  int ipcand_lmt;
  double obj_degratio;
  double obj_degratio_g;
  int idle_g_lmt;
  int wgt_movarea_b;
  int wgt_movnet_b;
  double wgt_movfix;
  int wgt_allarea_b;
  double wgt_allnet;
  double wgt_allfix;
  double wgt_group;
  double spcwgt;
  int trace;
  double sparearea;
  double expand;
  double prm_dltmin;
  // Recomputed in RunFloorplan as half of chip width plus height, with ntlubd2 twice that: a 100 x
  // 60 chip gives 80 and 160.
  double ntlubd1;
  double ntlubd2;
  double ntpenalty1;
  double ntpenalty2;
  int srchlvl_a;
  int srchlvl_b;
  int rotate;
  int itrlvl_max;
  double frc_prm_fld;
  int proc_prm;
  double fil_thrd;
  double repfact;
  int qp_itrmax_prm;
  int linecnt_prm;
  int scan_cnt_fe;
  double fld_ratio_prm;
  double fil_ratio_prm;
  double devi_upd_prm;
  double grav_offset_prm;
  double affin_trans_prm;
  int trace_qp_prm;
  int display_prm;
  double delta_fil;
  int ntdeg_thd_lu_prm;
  int ntdeg_thd_gs_prm;
  double fix_cel_den_prm;
  int gs_itr_max_prm;
  double gs_max_dev_prm;
  double sor_prm;
  double sor_prm2;
  int opt_method;
  double ntshift;
  double wgt_allarea;
  double wgt_movarea;
  double wgt_movnet;
  int writr;
  double dltmin;
  double zarea_all_exp;
  double d_mult;
  double t_base;
  int start_t;
  int end_t;
  int iteration;
  double sa_cool_r;
  // Must lie in 1..FP_MAX_TIERS; CheckRunLimits ends the run otherwise.
  int tier_no;
  int wgt_via;
  int tm_flag;
  int pin_at_center;
  int opt_wire;
  double aspect_ratio;
  int svia_assignment;
  int sv_gridsize_set;
  int sv_gridx;
  int sv_gridy;
  // PlanSignalVias multiplies this and sv_sizey by n_f in place.
  double sv_sizex;
  double sv_sizey;
  int opt_ws_dist;
  double wgt_wsdist;
  int init_rand;
  double deltac_wgt;
  double deltnt_wgt;
  double deltvia_wgt;
  double defect_pro;
  double cluster_coef;
  int Ngs;
  double Target_Yield;
  int graphnum;
} FPPARAMETERS;

int InitParameters(FPPARAMETERS* p_param);
int InputPrm(char* inprm, FPPARAMETERS* p_param, int ndmax);

#endif
