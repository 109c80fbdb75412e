set nokey


plot '-' w l
0 0
0 26
26 26
26 0
0 0


4 4
4 -3
-3 -3
-3 4
4 4


7 8
7 10
13 10
13 8
7 8


13 0
13 13
26 13
26 0
13 0


EOF

pause -1 'Press any key'
